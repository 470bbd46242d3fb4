#pragma once
#include <QList>
#include <QString>

class QLabel;
class QLineEdit;
class QObject;
class QTableWidget;
class QWidget;

namespace zarn {

class AvisoDeCarga;

// Uma lista do inventário da ficha (IPs, rotas, clientes Wi-Fi): barra de
// filtro que só aparece em listas longas, tabela ordenável, texto de lista
// vazia e rodapé com a idade da coleta. Só ponteiros: os widgets são da
// árvore de pais da página. A página é posta em `pagina` antes de montar.
struct ListaInventario {
    // A partir de quantas linhas a barra de filtro aparece (e o filtro vale).
    static constexpr int LINHAS_PARA_FILTRO = 9;

    QString chave;
    QWidget* pagina = nullptr;
    QWidget* barra = nullptr;
    QLineEdit* filtro = nullptr;
    QLabel* contagem = nullptr;
    QTableWidget* tabela = nullptr;
    QLabel* vazio = nullptr;
    QLabel* rodape = nullptr;
    // "Carregando…" sobre a tabela até a primeira resposta (ou a falha dela).
    AvisoDeCarga* aviso = nullptr;

    // Monta a lista dentro de `pagina`; o filtro é refeito a cada tecla, com
    // contexto como dono da ligação.
    static void montar(ListaInventario& lista, const QObject* contexto, const QString& chave,
                       const QList<QString>& colunas, const QString& placeholder);
    // Mostra ou esconde a barra, esconde as linhas que não casam e conta.
    static void aplicarFiltro(ListaInventario& lista);
    // Depois de pintar: texto de vazio e tabela, um ou outro.
    static void mostrarVazio(ListaInventario& lista, bool vazia, const QString& texto);
};

}
