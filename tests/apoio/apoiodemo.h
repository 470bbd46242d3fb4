#pragma once
// Apoio dos testes das rotas do servidor de demonstração: o demo no ar numa
// porta livre, um ClienteApi de verdade já dentro como "demo" e os pedidos
// sob "/app" esperados até a resposta.
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <memory>
#include <optional>

#include "apoio/apoioteste.h"
#include "nucleo/clienteapi.h"
#include "servidor/servidordemo.h"

namespace zarn::teste {

// O que uma rota respondeu: ok com o objeto, ou a mensagem da recusa. Sem
// resposta a tempo, nem ok nem mensagem. Lê-se também como um optional
// (if (r), r->value(...)).
struct RespostaDemo {
    bool ok = false;
    QJsonObject json;
    QString erro;

    explicit operator bool() const { return ok; }
    const QJsonObject* operator->() const { return &json; }
};

// Entra no demo com o usuário de exemplo; falso quando a entrada falha.
inline bool entrarNoDemo(ClienteApi& api, ServidorDemo& demo,
                         const QString& senha = QStringLiteral("demo"))
{
    return entrarNoServidor(api, demo.servidor(), QStringLiteral("demo"), senha);
}

// O demo e um cliente dentro dele, como o programa fica depois da entrada.
struct DemoConectado {
    ServidorDemo demo;
    ClienteApi api;

    bool iniciar() { return demo.iniciar(QHostAddress::LocalHost, 0) && entrarNoDemo(api, demo); }

    RespostaDemo get(const QString& rota)
    {
        return esperar([&](auto ok, auto erro) { api.buscarApp(rota, ok, QStringLiteral("testar"), &api, erro); });
    }
    RespostaDemo post(const QString& rota, const QJsonObject& corpo)
    {
        return esperar(
            [&](auto ok, auto erro) { api.enviarApp(rota, corpo, ok, QStringLiteral("testar"), &api, erro); });
    }

private:
    // A resposta fica num objeto compartilhado: uma que chegue depois do
    // prazo não escreve numa pilha que já acabou.
    template <typename Pedir>
    static RespostaDemo esperar(Pedir pedir)
    {
        auto r = std::make_shared<std::optional<RespostaDemo>>();
        pedir([r](const QJsonObject& o) { *r = RespostaDemo{true, o, {}}; },
              [r](const QString& m) { *r = RespostaDemo{false, {}, m}; });
        (void)QTest::qWaitFor([&r] { return r->has_value(); }, 5000);
        return r->value_or(RespostaDemo{});
    }
};

// O item da lista com esse código; vazio quando não há.
inline QJsonObject porCodigo(const QJsonArray& lista, int codigo)
{
    for (const QJsonValue& v : lista) {
        if (v.toObject().value(QStringLiteral("codigo")).toInt() == codigo)
            return v.toObject();
    }
    return {};
}

}
