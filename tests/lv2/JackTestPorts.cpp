// A JACK client that only registers ports, to stand in for MIDI hardware (physical ports,
// as JACK's ALSA MIDI and a2jmidid make them) and for other programs in the run script's
// tests. It processes nothing and stays until SIGINT or SIGTERM.
//   jack-test-ports CLIENT SPEC...
//   SPEC: {in|out}:{phys|soft}:{midi|audio}:NAME[=ALIAS]
// Prints "ready" once the client is active.
#include <jack/jack.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t quit = 0;

void onSignal(int) {
    quit = 1;
}

bool addPort(jack_client_t* client, const std::string& spec) {
    // Four fields split at the first three colons; the name may hold colons and spaces.
    std::string fields[4];
    std::size_t from = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t colon = spec.find(':', from);
        if (colon == std::string::npos) {
            return false;
        }
        fields[i] = spec.substr(from, colon - from);
        from = colon + 1;
    }
    fields[3] = spec.substr(from);
    std::string alias;
    if (const std::size_t eq = fields[3].find('='); eq != std::string::npos) {
        alias = fields[3].substr(eq + 1);
        fields[3].resize(eq);
    }
    unsigned long flags = fields[0] == "out" ? JackPortIsOutput : JackPortIsInput;
    if (fields[1] == "phys") {
        flags |= JackPortIsPhysical | JackPortIsTerminal;
    }
    const char* type = fields[2] == "midi" ? JACK_DEFAULT_MIDI_TYPE : JACK_DEFAULT_AUDIO_TYPE;
    jack_port_t* port = jack_port_register(client, fields[3].c_str(), type, flags, 0);
    if (port == nullptr) {
        return false;
    }
    return alias.empty() || jack_port_set_alias(port, alias.c_str()) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CLIENT {in|out}:{phys|soft}:{midi|audio}:NAME...\n",
                     argv[0]);
        return 2;
    }
    jack_status_t status{};
    jack_client_t* client = jack_client_open(
        argv[1], static_cast<jack_options_t>(JackNoStartServer | JackUseExactName), &status);
    if (client == nullptr) {
        std::fprintf(stderr, "%s: no JACK client (status 0x%x)\n", argv[0],
                     static_cast<unsigned>(status));
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        if (!addPort(client, argv[i])) {
            std::fprintf(stderr, "%s: cannot register port %s\n", argv[0], argv[i]);
            jack_client_close(client);
            return 1;
        }
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    if (jack_activate(client) != 0) {
        jack_client_close(client);
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    while (quit == 0) {
        usleep(50 * 1000);
    }
    jack_client_close(client);
    return 0;
}
