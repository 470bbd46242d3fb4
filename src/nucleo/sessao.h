#pragma once
#include <QHash>
#include <QMetaType>
#include <QString>
#include <QStringList>

namespace zarn {

// A sessão do usuário que entrou: o token e o que o servidor disse dele.
// Sem token não há sessão.
struct Sessao {
    QString token;
    QString expira_em;
    int codigo = 0;
    QString nome;
    QString usuario;
    QString permissao;
    QHash<QString, QStringList> permissoes;

    // Comparações exatas: módulo ausente ou lista vazia não permite nada.
    bool pode(const QString& modulo, const QString& acao) const;
    // O perfil é o de administrador: "ADMINISTRADOR" exato, sem ignorar
    // maiúsculas nem espaços (perfil vazio ou "administrador" não é).
    bool ehAdministrador() const;
};

}

Q_DECLARE_METATYPE(zarn::Sessao)
