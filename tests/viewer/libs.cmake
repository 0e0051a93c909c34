set(extra_libs ventrik_lib)
