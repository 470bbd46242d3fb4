#pragma once
#include <QObject>
#include <QString>

class QWidget;

namespace zarn {

class ClienteApi;

// Provisório: só consulta as versões e deixa o programa seguir.
class AtualizadorApp : public QObject {
    Q_OBJECT
public:
    explicit AtualizadorApp(ClienteApi* api, QObject* parent = nullptr);

    bool conferirAoEntrar(QWidget* pai);
    void consultar(int ms);
    static QString versaoInstalada();

signals:
    void informou(QString texto);

private:
    ClienteApi* m_api;
};

}
