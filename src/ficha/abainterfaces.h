#pragma once
#include <QHash>
#include <QJsonArray>
#include <QWidget>

class QTabWidget;
class QTableWidget;

namespace zarn {

// A aba Interfaces da ficha: uma página por categoria (Ethernet, VLAN, PPPoE…)
// numa barra de abas interna. Cada resposta atualiza as páginas no lugar:
// reaproveita as células, só troca o texto que mudou, não reordena as
// páginas e mantém a categoria escolhida.
class AbaInterfaces : public QWidget {
    Q_OBJECT
public:
    explicit AbaInterfaces(QWidget* parent = nullptr);

    void pintar(const QJsonArray& interfaces);

    QTabWidget* abas() const { return m_abas; }
    // Chave da categoria -> tabela dela; só as categorias que têm página.
    const QHash<QString, QTableWidget*>& tabelas() const { return m_tabelas; }

    // Chaves das categorias na ordem fixa.
    static const QList<QString>& categorias();
    // Rótulo da página de uma categoria.
    static QString rotulo(const QString& chave);

private:
    QTableWidget* novaTabela();

    QTabWidget* m_abas;
    QHash<QString, QTableWidget*> m_tabelas;
};

}
