// The uninstall stopper: ends the running client and helper processes, then hands its command
// line to the uninstaller. Built out in its own change; for now it does nothing and succeeds.
int main() { return 0; }
