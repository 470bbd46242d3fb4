#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

#include "nucleo/tema.h"

class QPushButton;
class QTableWidget;

namespace zarn {

class AvisoDeCarga;

class ClienteApi;

// A seção "Contas de e-mail (SMTP/IMAP)" da página de e-mails: a tabela das
// contas e os botões nova, editar e excluir pelo FormularioGenerico. Só é
// vista (e só carregada) com "emails"/"editar"; os botões seguem depois o
// "pode" de cada resposta. A senha nunca vem na lista: campo vazio mantém a
// gravada, e só o administrador pode pedir para vê-la.
class ContasEmail : public QWidget {
    Q_OBJECT
public:
    ContasEmail(ClienteApi* api, QWidget* parent = nullptr);

    void definirTema(const Tema& tema) { m_tema = tema; }
    // Visibilidade e botões pela permissão da sessão.
    void aplicarPermissao(bool podeEditar);
    void carregarContas();

    QTableWidget* tabelaContas = nullptr;
    QPushButton* botaoNovaConta = nullptr;
    QPushButton* botaoEditarConta = nullptr;
    QPushButton* botaoExcluirConta = nullptr;

signals:
    void aviso(QString texto);

public slots:
    void novaConta();
    void editarConta();
    void excluirConta();

private:
    void aoReceberContas(const QJsonObject& resposta);
    void formularioConta(int codigo, const QJsonObject& conta);

    ClienteApi* m_api;
    Tema m_tema;
    QJsonArray m_contas;
    AvisoDeCarga* m_carga = nullptr;
    bool m_podeEditar = false;
};

}
