#pragma once
#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QMetaType>
#include <QString>

namespace zarn::teste {

// Uma requisição como chegou ao servidor de testes, para o teste conferir
// o que o cliente mandou de fato.
struct RequisicaoGravada {
    QString metodo;                           // "GET", "POST"...
    QString caminho;                          // sem a consulta: "/app/dashboard.php"
    QString consulta;                         // consulta crua, sem o "?"
    QHash<QByteArray, QByteArray> cabecalhos; // nomes em minúsculas
    QByteArray corpo;

    QByteArray cabecalho(const QByteArray& nomeMinusculo) const;
    bool temCabecalho(const QByteArray& nomeMinusculo) const;
    // O token do "Authorization: Bearer ...", vazio quando não veio.
    QByteArray token() const;
    // Corpo lido como objeto JSON; vazio quando não é um objeto.
    QJsonObject json() const;
};

} // namespace zarn::teste

Q_DECLARE_METATYPE(zarn::teste::RequisicaoGravada)
