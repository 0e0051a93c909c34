#pragma once
// The results of a factorial analysis: coordinates, qualities and contributions of the objects and
// the columns, written as the objects and variables tables of the report, the plane file and the
// object records of the .PCS file; or, in preview mode, the quality of each column alone.

#include "analyses/factorial_engine.h"
#include "core/status.h"

namespace kolm {

// Writes the outputs for the four factor counts of factorial().params. In preview mode only the
// quality preview file is written (for n_factors_variables factors); the run's arrays are left
// as they were, so a preview changes nothing that a later call computes.
Status write_factorial_results(FactorialRun& run, bool preview);

// The quality preview on n factors: scratch_dir + "quality.txt". Returns its path, empty when it
// could not be written (the failure is shown in a box) or n is out of range.
std::string write_quality_preview(FactorialRun& run, int n);

// Thousandths of a per mille figure that the tables print unsigned (INR, DIST), rounded as
// everywhere and clamped to 0..65535.
unsigned unsigned_thousandths(double value);

}  // namespace kolm
