# Warnings on and kept at zero; no fused multiply-add anywhere, because a
# contracted a*b+c rounds differently and would change escape counts that
# stored locations rely on.
#
# g++ 12's basic-block vectoriser drops the rounding of neighbouring
# double -> float -> double conversions after a struct copy (two adjacent
# `x = static_cast<float>(x)` stores keep their exact double values at -O2).
# Single-precision settings and shading depend on that rounding, so the pass
# stays off for our code.
function(kiv_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -ffp-contract=off
                         $<$<CXX_COMPILER_ID:GNU>:-fno-tree-slp-vectorize>)
endfunction()
