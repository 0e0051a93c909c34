// Placeholder until the message packer lands.
int main() { return 0; }
