# The pattern files, in the order the program loads them: the one list that the build files
# (assets/, src/win's resources, src/web's page) and the web page read. The program's own table
# (src/app/pattern_set.h) is checked against it by tests/app/pattern_set_test.cpp.
set(zav_pattern_file_names zav16.bft zav24.bft zav32.bft zav48.bft zav64.bft)
