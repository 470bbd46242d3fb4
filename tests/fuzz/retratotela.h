#pragma once
#include <QList>
#include <QString>

class QWidget;

namespace zarn::teste {

// O retrato de uma tela: o texto de cada widget à vista que mostra texto
// (rótulos, botões, campos, combos, células, árvores, listas, abas; de uma
// imagem, o tamanho), uma linha por widget com a classe e o nome do objeto.
// Dois desenhos iguais dão o mesmo retrato; "há N s" e "agora" contam como a
// mesma idade. Só o que está à vista entra: o que fica escondido pode variar
// com a história da tela sem ninguém ver.
QString retrato(const QList<QWidget*>& raizes);

// As linhas que um retrato tem e o outro não (no máximo doze de cada), para
// o relatório de uma exibição errada.
QString diferenca(const QString& esperado, const QString& obtido);

}
