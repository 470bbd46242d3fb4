/*
 * Fills the general tab of a device: status pill, latency, four metric cards, a grid of facts and
 * the identification fields. The constructor lays out the widgets once with placeholder texts;
 * pintar() then updates them in place from the state, series and registration JSON. Only the facts
 * grid is torn down and rebuilt, by pintarFatos(), with adicionarFato() filling it cell by cell.
 * The identification fields are set from the node at construction, and pintar() leaves them alone.
 */
#include "ficha/abageral.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "ficha/cartaometrica.h"
#include "ficha/formatosficha.h"
#include "nucleo/temaatual.h"

namespace zarn {

namespace {

constexpr int ALTURA_CARTAO = 126;
constexpr int COLUNAS_FATOS = 3;
const QColor COR_LATENCIA{0x1d, 0x4e, 0xd8};

// A missing or non-array key gives an empty list. An element that is not a number becomes 0.0 and
// keeps its place, so the list is as long as the array.
QList<double> historicoDaSerie(const QJsonObject& series, const QString& chave)
{
    QList<double> valores;
    const QJsonArray a = series.value(chave).toArray();
    valores.reserve(a.size());
    for (const QJsonValue& v : a)
        valores << v.toDouble();
    return valores;
}

QString umDecimal(double v)
{
    return QLocale().toString(v, 'f', 1);
}

QLabel* secao(const QString& texto, QWidget* pai)
{
    auto* r = new QLabel(texto, pai);
    r->setObjectName(QStringLiteral("secao"));
    return r;
}

}

QString AbaGeral::subtitulo(const QString& tipo, const QString& endereco)
{
    QStringList partes;
    for (const QString& p : {tipo, endereco}) {
        // Empty parts are skipped before joining, so no separator is left hanging: with an empty
        // address only the type remains.
        if (!p.isEmpty())
            partes << p;
    }
    return partes.join(QStringLiteral(" · "));
}

AbaGeral::AbaGeral(const No& no, const Tema& tema, bool podeEditar, QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    m_conteudo = new QWidget(this);
    auto* caixa = new QVBoxLayout(m_conteudo);
    caixa->setContentsMargins(6, 10, 6, 6);
    caixa->setSpacing(10);

    auto* status = new QHBoxLayout;
    status->setSpacing(8);
    pilulaStatus = new QLabel(tr("● Aguardando coleta…"), m_conteudo);
    pilulaStatus->setObjectName(QStringLiteral("pilula"));
    chipLatencia = new QLabel(tr("Latência —"), m_conteudo);
    chipLatencia->setObjectName(QStringLiteral("chip"));
    rotuloIdade = new QLabel(m_conteudo);
    rotuloIdade->setObjectName(QStringLiteral("suave"));
    status->addWidget(pilulaStatus);
    status->addWidget(chipLatencia);
    status->addStretch();
    status->addWidget(rotuloIdade);
    caixa->addLayout(status);

    auto* cartoes = new QGridLayout;
    cartoes->setSpacing(10);
    // Captures tema by reference, which holds because the lambda is only called just below, before
    // the constructor returns.
    auto cartao = [this, &tema, cartoes](const QString& titulo, bool percentual, int linha, int coluna) {
        auto* c = new CartaoMetrica(titulo, percentual, tema, m_conteudo);
        c->setMaximumHeight(ALTURA_CARTAO);
        cartoes->addWidget(c, linha, coluna);
        return c;
    };
    cartaoCpu = cartao(tr("CPU"), true, 0, 0);
    cartaoMemoria = cartao(tr("Memória"), true, 0, 1);
    cartaoArmazenamento = cartao(tr("Armazenamento"), true, 1, 0);
    cartaoLatencia = cartao(tr("Latência"), false, 1, 1);
    caixa->addLayout(cartoes);

    caixa->addWidget(secao(tr("Ficha do dispositivo"), m_conteudo));
    gradeFicha = new QGridLayout;
    gradeFicha->setHorizontalSpacing(14);
    gradeFicha->setVerticalSpacing(6);
    caixa->addLayout(gradeFicha);

    caixa->addWidget(secao(tr("Identificação"), m_conteudo));
    auto* ident = new QGridLayout;
    ident->setHorizontalSpacing(14);
    ident->addWidget(new QLabel(tr("Nome"), m_conteudo), 0, 0);
    ident->addWidget(new QLabel(tr("Endereço (IP/hostname)"), m_conteudo), 0, 1);
    editNome = new QLineEdit(no.nome, m_conteudo);
    editNome->setObjectName(QStringLiteral("identNome"));
    editNome->setMaxLength(80);
    // Both fields and the Salvar button start disabled, while avisoIdent says the registration is
    // still being read.
    editNome->setEnabled(false);
    editEndereco = new QLineEdit(no.endereco, m_conteudo);
    editEndereco->setObjectName(QStringLiteral("identEndereco"));
    editEndereco->setMaxLength(255);
    editEndereco->setEnabled(false);
    ident->addWidget(editNome, 1, 0);
    ident->addWidget(editEndereco, 1, 1);
    caixa->addLayout(ident);

    auto* linhaSalvar = new QHBoxLayout;
    avisoIdent = new QLabel(tr("Lendo o cadastro…"), m_conteudo);
    avisoIdent->setObjectName(QStringLiteral("avisoIdent"));
    avisoIdent->setWordWrap(true);
    avisoIdent->setTextFormat(Qt::PlainText);
    botaoSalvarIdent = new QPushButton(tr("Salvar"), m_conteudo);
    botaoSalvarIdent->setObjectName(QStringLiteral("salvarIdent"));
    botaoSalvarIdent->setEnabled(false);
    botaoSalvarIdent->setVisible(podeEditar);
    linhaSalvar->addWidget(avisoIdent, 1);
    linhaSalvar->addWidget(botaoSalvarIdent);
    caixa->addLayout(linhaSalvar);
    caixa->addStretch(1);

    // Comes after the layout is in place, because QScrollArea needs the content's layout set
    // before setWidget(). From here on the scroll area owns m_conteudo.
    setWidget(m_conteudo);
}

void AbaGeral::definirTema(const Tema& tema)
{
    // Covers the cards only; the pill and the chip get their colours through
    // TemaAtual::estilizar() in pintar().
    for (CartaoMetrica* c : {cartaoCpu, cartaoMemoria, cartaoArmazenamento, cartaoLatencia})
        c->definirTema(tema);
}

QString AbaGeral::pintar(const QJsonObject& estado, const QJsonObject& series, const QJsonObject& cadastro,
                         const Tema& tema)
{
    const QString status = estado.value(QStringLiteral("status")).toString();
    // Starting values for any status other than online or offline, including a missing one, which
    // reads as an empty string.
    QString palavra = tr("Sem dado recente");
    PapelCor papel = PapelCor::Neutro;
    if (status == QLatin1String("online")) {
        palavra = tr("Online");
        papel = PapelCor::Sucesso;
    } else if (status == QLatin1String("offline")) {
        palavra = tr("Offline");
        papel = PapelCor::Erro;
    }
    pilulaStatus->setText(tr("● %1").arg(palavra));
    // papel is captured by value and the colour is looked up in the theme passed as argument, so
    // the same function can style the pill for another theme. %1 serves both the text and the
    // border.
    TemaAtual::estilizar(pilulaStatus, tema, [papel](const Tema& t) {
        return QStringLiteral("color: %1; border: 1px solid %1; border-radius: 999px; padding: 3px 10px; "
                              "font-weight: 600;")
            .arg(t.cor(papel).name());
    });

    const QJsonValue latencia = estado.value(QStringLiteral("latencia"));
    // Decided once for the chip and the card, so an absent latency shows a dash in both and not 0
    // ms.
    const bool temLatencia = presente(latencia);
    chipLatencia->setText(temLatencia ? tr("Latência %1 ms").arg(umDecimal(latencia.toDouble())) : tr("Latência —"));
    TemaAtual::estilizar(chipLatencia, tema, [](const Tema& t) {
        return QStringLiteral("color: %1; border: 1px solid %2; border-radius: 999px; padding: 3px 10px;")
            .arg(t.texto.name(), t.borda.name());
    });

    const QString atualizado = estado.value(QStringLiteral("atualizado")).toString();
    rotuloIdade->setText(textoIdadeAmostra(atualizado, QDateTime::currentDateTimeUtc()));

    const QList<QPair<QString, CartaoMetrica*>> percentuais{
        {QStringLiteral("cpu"), cartaoCpu},
        {QStringLiteral("memoria"), cartaoMemoria},
        {QStringLiteral("armazenamento"), cartaoArmazenamento},
    };
    for (const auto& [chave, cartao] : percentuais) {
        const QJsonValue v = estado.value(chave);
        // The flag goes along because 0.0 alone could not tell an absent value from a real zero.
        // The same key picks the current value in estado and the history in series.
        cartao->definirPercentual(presente(v) ? v.toDouble() : 0.0, presente(v), historicoDaSerie(series, chave));
    }
    cartaoLatencia->definirValor(temLatencia ? tr("%1 ms").arg(umDecimal(latencia.toDouble())) : QStringLiteral("—"),
                                 historicoDaSerie(series, QStringLiteral("latencia")), COR_LATENCIA);

    // An empty registration leaves the facts already on screen untouched.
    if (!cadastro.isEmpty())
        pintarFatos(cadastro);
    return atualizado;
}

void AbaGeral::pintarFatos(const QJsonObject& c)
{
    // A layout does not own its widgets: unless they are deleted here, the old labels would stay
    // as children of m_conteudo. Each fact is a nested layout, hence the inner loop; for such an
    // item widget() is null, and deleting the item frees the nested layout itself.
    while (QLayoutItem* item = gradeFicha->takeAt(0)) {
        if (QLayout* sub = item->layout()) {
            while (QLayoutItem* dentro = sub->takeAt(0)) {
                delete dentro->widget();
                delete dentro;
            }
        }
        delete item->widget();
        delete item;
    }
    auto texto = [&c](const char* k) { return c.value(QLatin1String(k)).toString(); };
    const QString snmp = texto("snmp_versao");
    // Running cell number that adicionarFato() advances, so the order of the calls is the order on
    // the grid: nine facts fill three rows of three.
    int i = 0;
    adicionarFato(i, tr("Tipo"), texto("tipo"));
    adicionarFato(i, tr("Rede"), texto("rede"));
    adicionarFato(i, tr("Sala"), texto("sala"));
    // Anything but the exact text ROUTEROS, a missing key included, reads as SNMP + SSH.
    adicionarFato(i, tr("Método"),
                  texto("metodo") == QLatin1String("ROUTEROS") ? tr("API RouterOS") : tr("SNMP + SSH (auto)"));
    // Without a version the value is empty and adicionarFato() shows a dash; a version of 3 reads
    // v3.
    adicionarFato(i, tr("SNMP"), snmp.isEmpty() ? QString() : QStringLiteral("v%1").arg(snmp));
    adicionarFato(i, tr("SSH"), c.value(QLatin1String("ssh")).toBool()
                                    ? tr("porta %1").arg(c.value(QLatin1String("ssh_porta")).toInt())
                                    : tr("desativado"));
    adicionarFato(i, tr("Tempo Para Gerar Dados"),
                  c.value(QLatin1String("monitorado")).toBool()
                      ? tr("a cada %1 s").arg(c.value(QLatin1String("intervalo_seg")).toInt())
                      : tr("desativada"));
    adicionarFato(i, tr("Reconhecimento IA"), texto("reconhecimento"));
    // A missing count reads as 0 here, not as a dash, since the text is never empty.
    adicionarFato(i, tr("Interfaces"), QString::number(c.value(QLatin1String("interfaces")).toInt()));
}

void AbaGeral::adicionarFato(int& indice, const QString& titulo, const QString& valor)
{
    auto* rotulo = new QLabel(titulo, m_conteudo);
    rotulo->setObjectName(QStringLiteral("suave"));
    QFont f = rotulo->font();
    f.setPixelSize(10);
    f.setCapitalization(QFont::AllUppercase);
    rotulo->setFont(f);
    auto* valorRotulo = new QLabel(valor.isEmpty() ? QStringLiteral("—") : valor, m_conteudo);
    valorRotulo->setTextFormat(Qt::PlainText);
    QFont fv = valorRotulo->font();
    fv.setWeight(QFont::DemiBold);
    valorRotulo->setFont(fv);
    auto* pilha = new QVBoxLayout;
    pilha->setSpacing(0);
    pilha->addWidget(rotulo);
    pilha->addWidget(valorRotulo);
    // Row by division, column by remainder: index 4 with three columns lands in row 1, column 1,
    // both counted from zero.
    gradeFicha->addLayout(pilha, indice / COLUNAS_FATOS, indice % COLUNAS_FATOS);
    ++indice;
}

}
