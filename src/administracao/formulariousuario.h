#pragma once
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QStringList>

#include "cadastros/campoform.h"
#include "nucleo/tema.h"

class QWidget;

namespace zarn {

class ClienteApi;
class FormularioGenerico;

// O formulário de um usuário (novo ou em edição), um FormularioGenerico de
// CampoForm: identidade, login, senha, contato, perfil, o acesso à IA (com a
// conta própria na nimbra, a senha e o modelo), o estilo de interação e o
// "ativo". Os campos de IA só existem quando o servidor oferece tipos de
// acesso, e aparecem ou somem conforme o perfil e o tipo escolhidos.
//
// Gravar manda um objeto a "/usuario_salvar.php" com o formulário como
// contexto: falha fica no formulário, sucesso fecha-o e emite gravado(). A
// senha guardada da nimbra de outro usuário só se revela a um administrador.
class FormularioUsuario : public QObject {
    Q_OBJECT
public:
    using Opcoes = QList<QPair<QString, QString>>;

    static const QString SEM_IA_DICA;

    FormularioUsuario(ClienteApi* api, const Tema& tema, QWidget* paiDoDialogo);

    // As listas da última resposta de "/usuarios.php".
    void definirOpcoes(const Opcoes& perfis, const Opcoes& acessosIa, const QStringList& perfisSemIa);

    // Os campos para o código (0 = novo) e o objeto "usuario" do servidor.
    QList<CampoForm> campos(int codigo, const QJsonObject& usuario) const;
    // O corpo de "/usuario_salvar.php" a partir dos valores do formulário.
    QJsonObject corpo(QJsonObject valores, int codigo) const;
    // Mostra e esconde as linhas de IA pelo perfil e pelo tipo de acesso atuais.
    void aplicarAcessoIa(FormularioGenerico* formulario) const;

    // Roda o formulário modal e o apaga ao fechar.
    void executar(int codigo, const QJsonObject& usuario);

signals:
    void gravado();

private:
    bool comIa() const { return !m_acessosIa.isEmpty(); }

    ClienteApi* m_api;
    Tema m_tema;
    QWidget* m_pai;
    Opcoes m_perfis;
    Opcoes m_acessosIa;
    QStringList m_perfisSemIa;
};

}
