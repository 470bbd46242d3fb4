// Os recursos entram por bibliotecas de objetos geradas pelo qt_add_resources;
// este arquivo só dá corpo à biblioteca estática.
namespace zarn {
int recursosEmbutidos() { return 1; }
}
