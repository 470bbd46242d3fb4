#pragma once
#include <QJsonArray>
#include <QList>
#include <QPair>
#include <QStringList>

#include "administracao/paginaadministracao.h"

class QPushButton;
class QTableWidget;

namespace zarn {

class AvisoDeCarga;

// Opções (rótulo, valor) de uma escolha do formulário.
using OpcoesEscolha = QList<QPair<QString, QString>>;

// Página "Usuários": a lista das contas do servidor (linha i mostra o elemento
// i de listaUsuarios) e as três ações: novo, editar e desativar. A mesma
// resposta traz as listas que o formulário do usuário oferece (perfis, tipos de
// acesso à IA, perfis sem IA) e os direitos que ligam os botões. O cliente
// nunca muda uma linha sozinho: depois de gravar ou desativar, recarrega.
class PaginaUsuarios : public PaginaAdministracao {
    Q_OBJECT
public:
    // Papel do item de dados em que a primeira célula guarda o "codigo".
    static constexpr int PAPEL_CODIGO = Qt::UserRole + 1;

    explicit PaginaUsuarios(ClienteApi* api, QWidget* parent = nullptr);

    // GET "/usuarios.php"; a resposta troca a lista inteira.
    void carregarUsuarios();
    void aplicarUsuarios(const QJsonObject& resposta);

    const QJsonArray& listaUsuarios() const { return m_listaUsuarios; }
    const OpcoesEscolha& opcoesPerfil() const { return m_opcoesPerfil; }
    const OpcoesEscolha& opcoesAcessoIa() const { return m_opcoesAcessoIa; }
    const QStringList& perfisSemIa() const { return m_perfisSemIa; }

public slots:
    void novoUsuario();
    void editarUsuario();
    void desativarUsuario();

private:
    void atualizarBotaoDesativar();
    // Linha atual válida (dentro de listaUsuarios) ou -1.
    int linhaAtual() const;
    void formularioUsuario(int codigo, const QJsonObject& usuario);

    QTableWidget* m_tabelaUsuarios;
    AvisoDeCarga* m_carga = nullptr;
    QPushButton* m_botaoNovoUsuario;
    QPushButton* m_botaoEditarUsuario;
    QPushButton* m_botaoDesativar;
    QJsonArray m_listaUsuarios;
    OpcoesEscolha m_opcoesPerfil;
    OpcoesEscolha m_opcoesAcessoIa;
    QStringList m_perfisSemIa;
    bool m_podeDesativar = false;
};

}
