set(extra_libs graphic_lib)
