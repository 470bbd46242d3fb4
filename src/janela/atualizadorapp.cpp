#include "janela/atualizadorapp.h"

#include <QEventLoop>
#include <QJsonObject>
#include <QTimer>

#include "nucleo/clienteapi.h"
#include "nucleo/versaoprograma.h"

namespace zarn {

AtualizadorApp::AtualizadorApp(ClienteApi* api, QObject* parent) : QObject(parent), m_api(api) {}

QString AtualizadorApp::versaoInstalada()
{
    return QString::fromLatin1(VERSAO_PROGRAMA);
}

bool AtualizadorApp::conferirAoEntrar(QWidget*)
{
    consultar(10000);
    return false;
}

void AtualizadorApp::consultar(int ms)
{
    QEventLoop laco;
    QTimer::singleShot(ms, &laco, &QEventLoop::quit);
    m_api->buscarVersoes([&laco](const QJsonObject&) { laco.quit(); }, &laco,
                         [&laco](const QString&) { laco.quit(); });
    laco.exec();
}

}
