// A program that prints one word and exits. The update tests install copies
// of it with another word written after the marker (see
// release_fixtures.cpp), so that running the installed program tells which
// copy is in place.
#include <cstdio>

// Writable and with external linkage, so that the compiler reads the word
// from the file's data at run time instead of folding it into the call.
extern "C" {
extern char corvella_test_word[];
char corvella_test_word[] = "corvella-test-word:old\0\0\0\0\0\0\0\0\0\0";
}

int main() {
    std::puts(corvella_test_word + sizeof "corvella-test-word:" - 1);
    return 0;
}
