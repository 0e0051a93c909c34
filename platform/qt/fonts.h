#pragma once
// The one place where the Windows font names the package uses are mapped to the fonts of this
// machine. Pixel heights and weights are kept; the weight scale is the usual 100 (thin) to 900.

#include <QFont>
#include <string>

namespace kolm {

// A font for a Windows family name, a pixel height and a weight (400 normal, 600 semi-bold...).
// pixel_width, when not 0, asks for that average character width (the fonts of the text views
// are given as height x width).
QFont package_font(const std::string& windows_family, int pixel_height, int weight, int pixel_width = 0);

// The families tried, best first, for a Windows family name (the name itself comes first, so a
// machine that has it uses it).
QStringList font_substitutes(const std::string& windows_family);

}  // namespace kolm
