// The demonstration program's entry.
#include "demo/demo.h"

int main(int argc, char** argv) { return DemoRun(argc, argv); }
