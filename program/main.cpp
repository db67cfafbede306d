// The program zeb.
#include <string>
#include <vector>

#include "client/ProgramMain.h"

// Starting at argv + 1 leaves out the program's own name.
int main(int argc, char** argv) { ProgramMain(std::vector<std::string>(argv + 1, argv + argc)); }
