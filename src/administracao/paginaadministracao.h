#pragma once
#include <QWidget>

#include "nucleo/tema.h"

namespace zarn {

class ClienteApi;

// Base das páginas da tela de administração: guarda o cliente (sem possuí-lo),
// a cópia do tema com que a página desenha as respostas e o sinal de aviso que
// a tela repassa à barra de status. Cada página é dona dos seus widgets e dos
// seus pedidos (ela é o contexto deles: morta a página, nenhuma resposta roda).
class PaginaAdministracao : public QWidget {
    Q_OBJECT
public:
    explicit PaginaAdministracao(ClienteApi* api, QWidget* parent = nullptr);

    // Troca a cópia; o que já foi pintado segue a troca por TemaAtual (as
    // folhas, textos e itens que as páginas ligam ao tema).
    virtual void definirTema(const Tema& tema) { m_tema = tema; }
    const Tema& tema() const { return m_tema; }

    // "color: #rrggbb; font-weight: 600;" de uma linha de resultado.
    static QString estiloResultado(const QColor& cor);

signals:
    void aviso(QString texto);

protected:
    ClienteApi* m_api;
    Tema m_tema;
};

}
