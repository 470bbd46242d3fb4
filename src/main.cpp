#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--versao") == 0) {
            std::fputs("1.0.12\n", stdout);
            return 0;
        }
    }
    return 0;
}
