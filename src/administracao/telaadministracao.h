#pragma once
#include <QTabWidget>

#include "nucleo/tema.h"

namespace zarn {

class ClienteApi;

// A tela "Configurações": abas de administração. Por ora só "Minha senha"
// (marcador) e as páginas que outras telas acrescentam.
class TelaAdministracao : public QTabWidget {
    Q_OBJECT
public:
    explicit TelaAdministracao(ClienteApi* api, QWidget* parent = nullptr);

    void acrescentarPagina(QWidget* pagina, const QString& titulo);
    void acrescentarPaginaMinhaSenha();
    void mostrarMinhaSenha();
    void irParaSubAba(const QString& titulo);
    void definirTema(const Tema& tema);
    void atualizar();

signals:
    void aviso(QString texto);

private:
    ClienteApi* m_api;
    Tema m_tema;
    QWidget* m_minhaSenha = nullptr;
};

}
