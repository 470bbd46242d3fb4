#pragma once
// Servidor de testes e cliente já conectados, para os diálogos do mapa.
#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "nucleo/clienteapi.h"
#include "servidor/servidorteste.h"

namespace zarn::teste {

struct Ambiente {
    std::unique_ptr<ServidorTeste> srv;
    std::unique_ptr<ClienteApi> api;

    // Entra como "op" e, quando mapa não é vazio, carrega essa resposta do
    // mapa (catálogos e preferências vêm dela). Limpa as requisições gravadas.
    bool preparar(const QJsonObject& respostaMapa = {})
    {
        srv = std::make_unique<ServidorTeste>();
        if (!srv->iniciar())
            return false;
        srv->definirUsuario(QStringLiteral("op"), QStringLiteral("s"), QJsonObject{{"codigo", 1}});
        api = std::make_unique<ClienteApi>();
        api->definirServidor(srv->base());
        QSignalSpy entrou(api.get(), &ClienteApi::entrou);
        api->entrar(QStringLiteral("op"), QStringLiteral("s"));
        if (!entrou.wait(5000) || !entrou.first().at(0).toBool())
            return false;
        if (!respostaMapa.isEmpty()) {
            srv->roteirizar(QStringLiteral("GET"), QStringLiteral("/mapa.php"), RespostaRoteirizada::json(respostaMapa));
            QSignalSpy recebido(api.get(), &ClienteApi::mapaRecebido);
            api->buscarMapa();
            if (!recebido.wait(5000))
                return false;
        }
        srv->limparRequisicoes();
        return true;
    }

    // Requisições gravadas num caminho, na ordem de chegada.
    QList<RequisicaoGravada> em(const QString& caminho) const
    {
        QList<RequisicaoGravada> r;
        for (const auto& q : srv->requisicoes())
            if (q.caminho == caminho)
                r.append(q);
        return r;
    }
};

// Corpo JSON compacto, chaves em ordem: compara tipos (12 não é "12").
inline QByteArray compacto(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

inline RespostaRoteirizada ok(QJsonObject o = {})
{
    o.insert(QStringLiteral("ok"), true);
    return RespostaRoteirizada::json(o);
}

inline RespostaRoteirizada recusa(const QString& mensagem)
{
    return RespostaRoteirizada::json({{"ok", false}, {"mensagem", mensagem}});
}

// Primeiro botão (do tipo pedido) com este texto.
template <typename B = QAbstractButton>
B* botaoComTexto(QWidget* w, const QString& texto)
{
    for (B* b : w->findChildren<B*>())
        if (b->text() == texto)
            return b;
    return nullptr;
}

// Duas interfaces da lista ao vivo: ether1 com índice numérico grande e
// sfp1 com descrição, velocidade e índice em texto.
inline QJsonObject interfacesDeTeste()
{
    return QJsonObject{{"interfaces", QJsonArray{QJsonObject{{"nome", "ether1"}, {"indice", 1000001}},
                                                 QJsonObject{{"nome", "sfp1"},
                                                             {"descricao", "uplink"},
                                                             {"velocidade", 1000000000},
                                                             {"indice", "7"}}}}};
}

}
