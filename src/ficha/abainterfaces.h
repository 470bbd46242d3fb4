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
// A tabela de uma categoria só nasce, com as linhas, quando a página dela é
// escolhida pela primeira vez (com milhares de interfaces, montar e encher as
// páginas que ninguém olhou travava a abertura); até lá a página fica vazia,
// guardando a última resposta. Cada página é um quadro sem margens em volta
// da sua tabela, que a ocupa inteira.
class AbaInterfaces : public QWidget {
    Q_OBJECT
public:
    explicit AbaInterfaces(QWidget* parent = nullptr);

    void pintar(const QJsonArray& interfaces);

    QTabWidget* abas() const { return m_abas; }
    // "Carregando…" até a primeira resposta; depois, o texto de sem interfaces.
    AvisoDeCarga* aviso() const { return m_aviso; }
    // Chave da categoria -> tabela dela; só as categorias que têm página.
    // Monta e enche antes as que ainda esperam a primeira escolha.
    const QHash<QString, QTableWidget*>& tabelas();
    // Se a página da categoria ainda não recebeu a tabela com as linhas dela.
    bool aEncher(const QString& chave) const { return m_pendentes.contains(chave); }

    // Chaves das categorias na ordem fixa.
    static const QList<QString>& categorias();
    // Rótulo da página de uma categoria.
    static QString rotulo(const QString& chave);

private:
    static QWidget* novaPagina();
    QTableWidget* novaTabela();
    void encherPendente(int indice);

    QTabWidget* m_abas;
    AvisoDeCarga* m_aviso;
    // Categoria -> página (a aba); categoria -> tabela, só as que já nasceram.
    QHash<QString, QWidget*> m_paginas;
    QHash<QString, QTableWidget*> m_tabelas;
    // Categoria -> última lista dela ainda não posta na tabela.
    QHash<QString, QList<QJsonObject>> m_pendentes;
    bool m_pintando = false;
};

}
