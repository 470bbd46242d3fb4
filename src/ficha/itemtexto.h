#pragma once
#include <QTableWidgetItem>

namespace zarn {

// Célula de tabela que ordena pelo texto sem olhar maiúsculas e minúsculas
// ("Alfa", "beta", "gama").
class ItemTexto : public QTableWidgetItem {
public:
    explicit ItemTexto(const QString& texto);

    bool operator<(const QTableWidgetItem& outro) const override;
};

}
