# What every target of ours is compiled with, on both compilers:
#   tavrel_warnings       the warnings, as errors (not for the GoogleTest
#                         sources built beside our targets);
#   tavrel_no_exceptions  the product's code never throws: a failure is a
#                         recorded number, not an exception. The tests keep
#                         exceptions, which GoogleTest uses.
add_library(tavrel_warnings INTERFACE)
target_compile_options(tavrel_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wnon-virtual-dtor -Wold-style-cast -Werror)

add_library(tavrel_no_exceptions INTERFACE)
target_compile_options(tavrel_no_exceptions INTERFACE -fno-exceptions)
