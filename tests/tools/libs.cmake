set(extra_libs didovida_lib)
