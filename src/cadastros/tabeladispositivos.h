#pragma once
#include <QHash>
#include <QList>
#include <QTableWidget>

#include "nucleo/dispositivocadastro.h"
#include "nucleo/estado.h"
#include "nucleo/tema.h"

namespace zarn {

// A tabela do inventário: uma linha por dispositivo, na ordem da lista (sem
// ordenação), com o código na primeira célula (Qt::UserRole + 1). O estado
// ao vivo só reescreve a coluna "Status" (texto e cor) das linhas que mudaram;
// linhas só se criam quando chega um inventário novo.
class TabelaDispositivos : public QTableWidget {
    Q_OBJECT
public:
    enum Coluna {
        ColNome,
        ColTipo,
        ColEndereco,
        ColRede,
        ColSala,
        ColMonitorado,
        ColSsh,
        ColStatus,
        ColColeta,
        ColCredenciais,
        NUM_COLUNAS
    };
    enum class Situacao { SemDado, Online, Offline };
    static constexpr int PAPEL_CODIGO = Qt::UserRole + 1;

    explicit TabelaDispositivos(QWidget* parent = nullptr);

    void definirTema(const Tema& tema) { m_tema = tema; }
    // Troca a lista inteira e refaz as linhas.
    void preencher(const QList<DispositivoCadastro>& lista);
    // Reescreve "Status" pela posição: a linha i é o dispositivo i da lista.
    void aplicarEstado(const QHash<QString, Estado>& porNo);
    // Esquece os segredos guardados e esvazia a coluna "Credenciais".
    void esquecerCredenciais();

    const QList<DispositivoCadastro>& inventario() const { return m_inventario; }

    static Situacao situacao(const QString& status);
    static QString textoColeta(const Coleta& coleta);
    static QString textoCredenciais(const Credenciais& credenciais);

private:
    QString textoSituacao(Situacao s) const;
    QColor corSituacao(Situacao s) const;
    static PapelCor papelSituacao(Situacao s);

    QList<DispositivoCadastro> m_inventario;
    Tema m_tema;
};

}
