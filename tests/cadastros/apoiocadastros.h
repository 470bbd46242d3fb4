#pragma once
// Apoio dos testes dos cadastros: a tela de cadastros ligada ao servidor de
// testes, e o jeito de mexer num formulário modal enquanto ele está aberto.
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>

#include "apoio/apoioteste.h"
#include "apoio/textovisto.h"
#include "cadastros/formulariogenerico.h"
#include "cadastros/telacadastros.h"
#include "dialogos/ambiente.h"

namespace zarn::teste {

// Roda acao no próximo FormularioGenerico modal que aparecer. Se o formulário
// ainda estiver aberto limiteMs depois, ele é fechado (o teste não trava).
inline void quandoFormularioAbrir(std::function<void(FormularioGenerico*)> acao, int limiteMs = 5000)
{
    auto* relogio = new QTimer(qApp);
    relogio->setInterval(10);
    auto feito = std::make_shared<bool>(false);
    QObject::connect(relogio, &QTimer::timeout, relogio, [relogio, acao, feito, limiteMs] {
        auto* f = qobject_cast<FormularioGenerico*>(QApplication::activeModalWidget());
        if (!f || !f->isVisible())
            return;
        relogio->stop();
        relogio->deleteLater();
        QPointer<FormularioGenerico> vivo(f);
        QTimer::singleShot(limiteMs, qApp, [vivo] {
            if (vivo)
                vivo->reject();
        });
        acao(f);
    });
    relogio->start();
}

inline QPushButton* botaoSalvar(FormularioGenerico* f)
{
    return f->findChildren<QPushButton*>().last();
}

inline void digitar(FormularioGenerico* f, const QString& chave, const QString& texto)
{
    qobject_cast<QLineEdit*>(f->editorDe(chave))->setText(texto);
}

// O texto da linha de erro do formulário (o rótulo logo depois do rodapé), como aparece.
inline QString erroDoFormulario(FormularioGenerico* f)
{
    auto* coluna = f->layout();
    for (int i = 0; i + 1 < coluna->count(); ++i) {
        if (coluna->itemAt(i)->widget() == f->findChild<QLabel*>("rodapeDoFormulario"))
            return comoAparece(qobject_cast<QLabel*>(coluna->itemAt(i + 1)->widget()));
    }
    return {};
}

// Servidor de testes, cliente entrado com as permissões dadas, e a tela.
struct AmbienteCadastros {
    std::unique_ptr<ServidorTeste> srv;
    std::unique_ptr<ClienteApi> api;
    std::unique_ptr<TelaCadastros> tela;

    bool preparar(const QStringList& permissoes = {"hierarquia/ver", "hierarquia/criar", "hierarquia/editar",
                                                   "hierarquia/excluir"})
    {
        srv = std::make_unique<ServidorTeste>();
        if (!srv->iniciar())
            return false;
        api = entrarComPerfil(*srv, QStringLiteral("ADMINISTRADOR"), permissoes);
        if (!api)
            return false;
        tela = std::make_unique<TelaCadastros>(api.get());
        srv->limparRequisicoes();
        return true;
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

}
