// The floor for starting a program: it ends at once, having done nothing.
// Built as the static program is, it leaves only what the system itself
// takes to start a process and to end it.
int main() { return 0; }
