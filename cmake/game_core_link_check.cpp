// Linked with every object of game_core and nothing of the screens: it
// builds only while no core file calls into ui/ or endless/.
int main() { return 0; }
