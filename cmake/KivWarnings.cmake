# Warnings on and kept at zero; no fused multiply-add anywhere, because a
# contracted a*b+c rounds differently and would change escape counts that
# stored locations rely on.
function(kiv_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -ffp-contract=off)
endfunction()
