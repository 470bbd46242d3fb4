/*
 * Gives the page and dialog tests a scripted local server and a client already logged in to it. A
 * test calls preparar first, then responder to script the routes it needs, and afterwards em to
 * read what the client sent. The request log is emptied at the end of preparar, so later counts
 * exclude the login and the map fetch. The free functions build catalog entries and the exact
 * bytes used to compare a request body.
 */
#pragma once
// Servidor de testes e cliente já conectados com um perfil escolhido, para
// as páginas e diálogos dos cadastros.
#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "apoio/apoioteste.h"
#include "dialogos/ambiente.h"
#include "nucleo/clienteapi.h"
#include "servidor/servidorteste.h"

namespace zarn::teste {

struct FixturaCadastros {
    std::unique_ptr<ServidorTeste> srv;
    std::unique_ptr<ClienteApi> api;

    // Entra como "op" com o perfil e as permissões ("modulo/acao") dados; com
    // catalogos não vazio, carrega um mapa que os traz. Limpa as requisições.
    bool preparar(const QString& perfil = QStringLiteral("ADMINISTRADOR"),
                  const QStringList& permissoes = {}, const QJsonObject& catalogos = {},
                  const QJsonObject& conteudoMapa = {})
    {
        srv = std::make_unique<ServidorTeste>();
        if (!srv->iniciar())
            return false;
        api = entrarComPerfil(*srv, perfil, permissoes);
        if (!api)
            return false;
        // With both objects empty no map is requested, so the client stays without catalogs.
        if (!catalogos.isEmpty() || !conteudoMapa.isEmpty()) {
            srv->roteirizar(QStringLiteral("GET"), QStringLiteral("/mapa.php"),
                            RespostaRoteirizada::json(QJsonObject{
                                {"ok", true}, {"mapa", conteudoMapa}, {"catalogos", catalogos}}));
            // The spy must exist before the request goes out, or the signal could be missed. No
            // map within 5 s makes preparar fail.
            QSignalSpy recebido(api.get(), &ClienteApi::mapaRecebido);
            api->buscarMapa();
            if (!recebido.wait(5000))
                return false;
        }
        srv->limparRequisicoes();
        return true;
    }

    void responder(const QString& metodo, const QString& caminho, const QJsonObject& corpo, int status = 200)
    {
        // The reply's ok follows the status unless the body already brings one: 200 gives true,
        // 400 gives false.
        QJsonObject c = corpo;
        if (!c.contains(QStringLiteral("ok")))
            c.insert(QStringLiteral("ok"), status < 400);
        srv->roteirizar(metodo, caminho, RespostaRoteirizada::json(c, status));
    }

    QList<RequisicaoGravada> em(const QString& caminho) const
    {
        QList<RequisicaoGravada> r;
        for (const auto& q : srv->requisicoes())
            if (q.caminho == caminho)
                r.append(q);
        return r;
    }
};

inline QJsonArray opcoes(std::initializer_list<std::pair<const char*, const char*>> pares)
{
    QJsonArray a;
    for (const auto& [rotulo, valor] : pares)
        a.append(QJsonObject{{"rotulo", QString::fromUtf8(rotulo)}, {"valor", QString::fromUtf8(valor)}});
    return a;
}

// QJsonObject keeps its keys sorted, so the order written in a test doesn't matter: {origem,
// destino} comes out as {"destino":…,"origem":…}, without spaces.
inline QByteArray compactoJson(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

}
