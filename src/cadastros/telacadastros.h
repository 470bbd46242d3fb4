#pragma once
#include <QHash>
#include <QWidget>

#include "nucleo/estado.h"
#include "nucleo/mapa.h"
#include "nucleo/tema.h"

namespace zarn {

class ClienteApi;

// Os cadastros: cinco páginas que a janela principal mostra como abas.
// Por ora as páginas são marcadores; os sinais e a cópia do mapa já valem.
class TelaCadastros : public QWidget {
    Q_OBJECT
public:
    explicit TelaCadastros(ClienteApi* api, QWidget* parent = nullptr);

    QWidget* paginaHierarquia = nullptr;
    QWidget* paginaCidades = nullptr;
    QWidget* paginaRedes = nullptr;
    QWidget* paginaDispositivos = nullptr;
    QWidget* paginaObjetos = nullptr;
    // Cópia do último mapa; a janela principal a troca a cada resposta.
    Mapa mapa;

    void definirTema(const Tema& tema);
    void aplicarEstado(const QHash<QString, Estado>& porNo);
    void atualizar();
    void atualizarHierarquia();
    void atualizarCidades();
    void atualizarRedes();
    void atualizarDispositivos();
    void atualizarObjetos();
    void novoDispositivoEm(int x, int y, int rede);
    void novoObjetoEm(int x, int y, int rede);
    void editarDispositivoPorCodigo(int codigo);

signals:
    void aviso(QString texto);
    void cadastroMudou();
    void verNoMapa(int redeCodigo);
    void abrirHierarquiaPedida();
    void abrirFichaPedida(int codigo, QString nome);
    void abrirPlantaPedida(int salaCodigo, QString nome);

private:
    ClienteApi* m_api;
    Tema m_tema;
};

}
