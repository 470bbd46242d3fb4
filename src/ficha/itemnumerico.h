#pragma once
#include <QTableWidgetItem>

namespace zarn {

// Célula de tabela que mostra um texto e ordena por um número, alinhada à
// direita. O texto pode ser "—" ou uma taxa formatada: a chave de ordem fica
// à parte e nunca muda depois de criada. Contra uma célula comum, vale a
// ordem do texto (a da classe base).
class ItemNumerico : public QTableWidgetItem {
public:
    ItemNumerico(const QString& texto, double valor);
    ~ItemNumerico() override;

    bool operator<(const QTableWidgetItem& outro) const override;

    const double valor;
};

}
