/*
 * Hands the process entry point to the application's main.
 */
#include "app/MIDI_TessivaneApp.hpp"

int main(int argc, char** argv) {
    return tessivane::app::MIDI_TessivaneApp::main(argc, argv);
}
