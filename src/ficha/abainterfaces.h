#pragma once
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QWidget>

class QTabWidget;
class QTableWidget;

namespace zarn {

class AvisoDeCarga;

// A aba Interfaces da ficha: uma página por categoria (Ethernet, VLAN, PPPoE…)
// numa barra de abas interna. Cada resposta atualiza as páginas no lugar:
// reaproveita as células, só troca o texto que mudou, não reordena as
// páginas e mantém a categoria escolhida.
// As linhas de uma categoria só viram células quando a página dela é escolhida
// pela primeira vez (com milhares de interfaces, encher as páginas que ninguém
// olhou travava a abertura); até lá fica guardada a última resposta dela.
class AbaInterfaces : public QWidget {
    Q_OBJECT
public:
    explicit AbaInterfaces(QWidget* parent = nullptr);

    void pintar(const QJsonArray& interfaces);

    QTabWidget* abas() const { return m_abas; }
    // "Carregando…" até a primeira resposta; depois, o texto de sem interfaces.
    AvisoDeCarga* aviso() const { return m_aviso; }
    // Chave da categoria -> tabela dela; só as categorias que têm página.
    // Enche antes as que ainda esperam a primeira escolha.
    const QHash<QString, QTableWidget*>& tabelas();
    // Se a página da categoria ainda não recebeu as linhas dela.
    bool aEncher(const QString& chave) const { return m_pendentes.contains(chave); }

    // Chaves das categorias na ordem fixa.
    static const QList<QString>& categorias();
    // Rótulo da página de uma categoria.
    static QString rotulo(const QString& chave);

private:
    QTableWidget* novaTabela();
    void encherPendente(int indice);

    QTabWidget* m_abas;
    AvisoDeCarga* m_aviso;
    QHash<QString, QTableWidget*> m_tabelas;
    // Categoria -> última lista dela ainda não posta na tabela.
    QHash<QString, QList<QJsonObject>> m_pendentes;
    bool m_pintando = false;
};

}
