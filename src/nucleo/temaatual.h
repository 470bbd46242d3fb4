#pragma once
#include <QHash>
#include <QObject>

#include <functional>

#include "nucleo/tema.h"

class QLabel;
class QListWidgetItem;
class QTableWidgetItem;
class QTreeWidgetItem;
class QWidget;

namespace zarn {

// Contrato: o tema em vigor no programa e o único caminho de uma troca.
// aplicar põe a folha da aplicação, alinha a aparência da plataforma e, no
// mesmo giro do laço de eventos, avisa (trocou) tudo o que se ligou:
//  - estilizar: a folha própria de um widget feita das cores de um tema; é
//    posta já com o tema dado e refeita a cada troca enquanto o widget vive.
//    Chamar de novo troca a regra do widget (um rótulo que muda de estado);
//    uma regra vazia solta o widget e limpa a folha dele;
//  - escrever: o texto rico de um rótulo com cores do tema, escrito com as
//    marcas de corNoTexto no lugar de cada cor; refeito a cada troca;
//  - acompanhar: a cópia do tema que uma tela guarda passa a ser a nova;
//  - colorir: a cor de frente de um item de tabela, lista ou árvore guarda o
//    seu papel no tema; a troca repinta todo item com papel de toda tela.
// Uma folha ou texto que outro código trocou depois não é mais refeito.
// Assim nenhum widget fica com uma cor do tema em que foi montado. Antes do
// primeiro aplicar vale o "escuro", o padrão das telas.
class TemaAtual : public QObject {
    Q_OBJECT
public:
    using Folha = std::function<QString(const Tema&)>;

    static TemaAtual* instancia();
    static const Tema& tema();
    static void aplicar(const Tema& tema);

    static void estilizar(QWidget* widget, const Tema& agora, Folha folha);
    // O mesmo, começando pelo tema em vigor.
    static void estilizar(QWidget* widget, Folha folha) { estilizar(widget, tema(), std::move(folha)); }
    // A folha mais comum: só a cor do texto num papel do tema ("color: #rrggbb;"),
    // com negrito antes dela quando pedido ("font-weight: 600; color: #rrggbb;").
    static Folha corDoTexto(PapelCor papel, bool negrito = false);
    static void acompanhar(QObject* dono, Tema* copia);

    // A marca de uma cor do tema dentro do modelo de escrever.
    static QString corNoTexto(PapelCor papel);
    static void escrever(QLabel* rotulo, const QString& modelo, const Tema& agora);

    static void colorir(QTableWidgetItem* item, PapelCor papel, const Tema& agora);
    static void colorir(QListWidgetItem* item, PapelCor papel, const Tema& agora);
    static void colorir(QTreeWidgetItem* item, int coluna, PapelCor papel, const Tema& agora);

    // O papel guardado no item (dado neste papel de item), para quem confere.
    static constexpr int PAPEL_DO_ITEM = Qt::UserRole + 0x7e3a;

signals:
    void trocou(const Tema& tema);

private:
    explicit TemaAtual(QObject* pai);
    static void recolorirItens(const Tema& tema);
    static QString textoNoTema(const QString& modelo, const Tema& tema);

    struct Folhagem {
        Folha folha;
        QString posta;
    };
    struct Escrita {
        QString modelo;
        QString posto;
    };

    Tema m_tema = Tema::escuroPadrao();
    QHash<QWidget*, Folhagem> m_folhas;
    QHash<QLabel*, Escrita> m_textos;
};

}
