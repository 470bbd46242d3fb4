#pragma once
// Apoio dos testes da comunicação: servidor de testes, cliente entrado com as
// permissões dadas e a tela, e o jeito de esperar uma requisição.
#include <QTest>
#include <memory>

#include "cadastros/apoiocadastros.h"
#include "comunicacao/telacomunicacao.h"

namespace zarn::teste {

struct AmbienteComunicacao {
    std::unique_ptr<ServidorTeste> srv;
    std::unique_ptr<ClienteApi> api;
    std::unique_ptr<TelaComunicacao> tela;

    bool preparar(const QStringList& permissoes, const QString& perfil = QStringLiteral("ADMINISTRADOR"))
    {
        srv = std::make_unique<ServidorTeste>();
        if (!srv->iniciar())
            return false;
        api = entrarComPerfil(*srv, perfil, permissoes);
        if (!api)
            return false;
        tela = std::make_unique<TelaComunicacao>(api.get());
        srv->limparRequisicoes();
        return true;
    }

    // A última requisição a esse caminho (vazia quando não veio).
    RequisicaoGravada ultima(const QString& caminho) const
    {
        RequisicaoGravada achada;
        for (const RequisicaoGravada& r : srv->requisicoes()) {
            if (r.caminho == caminho)
                achada = r;
        }
        return achada;
    }

    bool esperar(const QString& metodo, const QString& caminho, int vezes = 1)
    {
        return QTest::qWaitFor([&] { return srv->contar(metodo, caminho) >= vezes; }, 5000);
    }
};

inline RespostaRoteirizada okJson(QJsonObject o)
{
    o.insert(QStringLiteral("ok"), true);
    return RespostaRoteirizada::json(o);
}

}
