// Zimble::arguments / zimble-arguments: options and their typed values, without the game.
#include "bootstrap/arguments/Arguments.h"

int main() {
    const char* const argv[] = {"program", "-games", "3", "-headless", "-name", "x"};
    const Tavrin::Base::Utils::Arguments arguments(6, argv);
    return arguments.GetInt("games", 0) == 3 && arguments.GetBool("headless") &&
                   arguments.GetString("name", "") == "x" && !arguments.GetBool("x")
               ? 0
               : 1;
}
