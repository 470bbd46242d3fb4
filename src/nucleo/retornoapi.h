#pragma once
#include <QObject>
#include <QString>
#include <functional>

namespace zarn {

// O que o chamador entrega com um pedido: o objeto cuja vida protege as
// respostas e as duas respostas, ambas opcionais.
struct RetornoApi {
    const QObject* contexto = nullptr;
    std::function<void()> sucesso;
    std::function<void(const QString&)> erro;
};

}
