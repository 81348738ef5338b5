#include "application.h"
#include "quorl_app.h"

int main(int argc, char** argv) {
    return StartProgram(argc, argv, OwlMain);
}
