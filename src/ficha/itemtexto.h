#pragma once
#include <QTableWidgetItem>

namespace zarn {

// Célula de tabela que ordena pelo texto sem olhar maiúsculas e minúsculas
// ("Alfa", "beta", "gama").
class ItemTexto : public QTableWidgetItem {
public:
    explicit ItemTexto(const QString& texto);

    bool operator<(const QTableWidgetItem& outro) const override;

    // Texto da célula para ordenar e filtrar: o guardado em PAPEL_TEXTO_COBERTO
    // quando um botão de copiar cobre a célula (ela não pinta texto próprio,
    // senão o texto sairia duas vezes), senão o texto mostrado.
    static QString textoDe(const QTableWidgetItem& item);
    // Move o texto mostrado para PAPEL_TEXTO_COBERTO e deixa a célula sem texto.
    static void cobrirTexto(QTableWidgetItem& item);
};

constexpr int PAPEL_TEXTO_COBERTO = Qt::UserRole + 1;

}
