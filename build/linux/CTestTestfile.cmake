# CMake generated Testfile for 
# Source directory: /work/main
# Build directory: /work/main/build/linux
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
subdirs("tests")
subdirs("bench")
