// cadmelon-list: turns a FIDE rating-list download into the program's rating file.
int main() { return 0; }
