/*
 * Hands the command line to CKelvaneApp::Run, whose result becomes the exit status.
 */
#include "KelvaneApp.h"

int main(int argc, char** argv) {
    return CKelvaneApp::Run(argc, argv);
}
