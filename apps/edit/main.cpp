// The editor's entry.
#include "apps/edit/edit.h"

int main(int argc, char** argv) { return EditRun(argc, argv); }
