#pragma once
#include <QFont>
#include <QHash>
#include <QTableWidget>
#include <array>

namespace zarn {

// Tabela cujas colunas se ajustam ao conteúdo sem medir cada célula. Com
// milhares de linhas, medir todas (o que o QTableView faz a cada passada do
// ajuste ao conteúdo) travava a janela; aqui cada texto é estimado pela soma
// das larguras dos seus caracteres e só os mais largos de cada coluna são
// medidos de fato pelo delegate, como o QTableView mediria. A estimativa erra
// pouco (kerning, ligaduras) e para mais, então os mais largos de verdade
// ficam entre os medidos. Linhas escondidas não contam, como no QTableView.
//
// Escondida, a tabela não mede nada nem refaz a geometria (cabeçalhos,
// margens, barras): as duas ficam para quando ela aparecer (das categorias e
// abas da ficha, só uma está à vista por vez).
//
// O cabeçalho pede a largura muitas vezes seguidas (mostrar, redimensionar,
// trocar de aba): a de cada coluna fica guardada até o conteúdo, as linhas
// escondidas, a fonte ou o estilo mudarem; um widget posto numa célula vira
// filho do viewport, e isso também conta como mudança.
//
// Com repartirLargura, as colunas dividem a largura da vista em proporção ao
// que pedem, cada uma com no mínimo a sua maior palavra (célula ou título),
// títulos e células quebram entre palavras e cada linha tem a altura do seu
// conteúdo: nada é cortado e a barra horizontal só aparece se nem os mínimos
// couberem. Refeito (uma vez por volta do laço) quando a vista, o conteúdo ou
// a fonte mudam.
class TabelaAjustada : public QTableWidget {
    Q_OBJECT
public:
    TabelaAjustada(int linhas, int colunas, QWidget* parent = nullptr);
    ~TabelaAjustada() override;

    int sizeHintForColumn(int coluna) const override;

    // Liga a repartição da largura (para sempre): troca o cabeçalho por um
    // CabecalhoQuebrado e deixa as seções sob o controle da tabela.
    void repartirLargura();
    // As larguras das colunas: as naturais se couberem; senão cada uma em
    // proporção à natural, nunca abaixo da mínima (as presas na mínima saem
    // da conta); os mínimos, se nem eles couberem.
    static QList<int> repartir(const QList<int>& naturais, const QList<int>& minimas, int disponivel);
    // A menor largura da coluna em que nenhuma célula visível parte uma palavra.
    int larguraMinimaDaColuna(int coluna) const;

    // Quantos textos, no máximo, são medidos de fato por coluna, e a folga:
    // entra na medida todo texto estimado em pelo menos FOLGA da maior estimativa.
    static constexpr int MAX_MEDIDOS = 8;
    static constexpr double FOLGA = 0.9;

protected:
    // Escondida, só anota: a geometria (cabeçalhos, margens, barras) é refeita
    // uma vez ao aparecer.
    void updateGeometries() override;
    // Esquecem a largura guardada antes de a vista reagir: o cabeçalho pode
    // pedir a largura nova ainda dentro do aviso.
    void dataChanged(const QModelIndex& de, const QModelIndex& ate, const QList<int>& papeis = {}) override;
    void rowsInserted(const QModelIndex& pai, int inicio, int fim) override;
    void rowsAboutToBeRemoved(const QModelIndex& pai, int inicio, int fim) override;
    void changeEvent(QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    bool viewportEvent(QEvent* evento) override;

private:
    int medirColuna(int coluna) const;
    // Esquece as larguras medidas e, repartindo, agenda a repartição.
    void esquecer();
    void agendarReparticao();
    void aplicarReparticao();
    int alturaDaLinha(int linha) const;
    // Refaz as larguras dos caracteres se a fonte mudou desde a última medida.
    void conferirFonte() const;
    double estimar(const QString& texto) const;
    double avanco(QChar c) const;

    // Larguras dos caracteres na fonte da tabela, refeitas quando ela muda.
    mutable QFont m_fonteMedida;
    mutable std::array<double, 256> m_latim{};
    mutable QHash<char16_t, double> m_outros;
    mutable double m_largo = 0; // metade de um par substituto (emoji e afins)
    mutable QHash<int, int> m_larguras; // coluna -> largura já medida
    mutable bool m_medirAoMostrar = false;
    bool m_geometriaAoMostrar = false;
    bool m_repartir = false;
    bool m_reparticaoAgendada = false;
    // A própria repartição redimensiona as linhas: isso não a agenda de novo.
    bool m_repartindo = false;
};

}
