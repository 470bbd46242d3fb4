/*
 * Starts a test server, logs a client in with the given profile and keeps both for a panel test.
 * preparar must return true before the rest is used; em then picks recorded requests by exact
 * method and path.
 */
#pragma once
// Servidor de testes e cliente já conectados com um perfil, para as telas do painel.
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

#include "apoio/apoioteste.h"
#include "nucleo/clienteapi.h"
#include "servidor/servidorteste.h"

namespace zarn::teste {

struct AmbientePainel {
    std::unique_ptr<ServidorTeste> srv;
    std::unique_ptr<ClienteApi> api;

    bool preparar(const QString& perfil = QStringLiteral("ADMINISTRADOR"))
    {
        srv = std::make_unique<ServidorTeste>();
        if (!srv->iniciar())
            return false;
        api = entrarComPerfil(*srv, perfil, {QStringLiteral("servidor/ver"), QStringLiteral("dispositivos/ver")});
        if (!api)
            return false;
        // Requests recorded during the login are dropped, so a test counts only what came after
        // it.
        srv->limparRequisicoes();
        return true;
    }

    QList<RequisicaoGravada> em(const QString& metodo, const QString& caminho) const
    {
        QList<RequisicaoGravada> r;
        for (const auto& q : srv->requisicoes())
            if (q.metodo == metodo && q.caminho == caminho)
                r.append(q);
        return r;
    }
};

inline QByteArray compactoPainel(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

}
