// The demonstration program's entry.
#include "demo/demo.h"

int main() { return DemoRun(); }
